--------------------------------------------------------------------
-- Multiplexer 16 to 1: Q is the input that S3..S0 select
-- ('X' while a select input is neither '0' nor '1'; an input
-- other than '0' or '1' passes as 'X').
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Multiplexer_16_1 IS
  PORT( I0,I1,I2,I3,I4,I5,I6,I7: IN std_logic;
        I8,I9,I10,I11,I12,I13,I14,I15: IN std_logic;
        S3,S2,S1,S0: IN std_logic;
        Q: OUT std_logic );
END Multiplexer_16_1;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Multiplexer_16_1 IS
  SIGNAL Sel: std_logic_vector(3 DOWNTO 0);
BEGIN
  Sel <= S3 & S2 & S1 & S0;
  WITH Sel SELECT
    Q <= To_X01(I0) WHEN "0000",
         To_X01(I1) WHEN "0001",
         To_X01(I2) WHEN "0010",
         To_X01(I3) WHEN "0011",
         To_X01(I4) WHEN "0100",
         To_X01(I5) WHEN "0101",
         To_X01(I6) WHEN "0110",
         To_X01(I7) WHEN "0111",
         To_X01(I8) WHEN "1000",
         To_X01(I9) WHEN "1001",
         To_X01(I10) WHEN "1010",
         To_X01(I11) WHEN "1011",
         To_X01(I12) WHEN "1100",
         To_X01(I13) WHEN "1101",
         To_X01(I14) WHEN "1110",
         To_X01(I15) WHEN "1111",
         'X' WHEN OTHERS;
END behavioral;


