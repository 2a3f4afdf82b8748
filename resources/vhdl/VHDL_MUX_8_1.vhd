--------------------------------------------------------------------
-- Multiplexer 8 to 1: Q is the input that S2..S0 select
-- ('X' while a select input is neither '0' nor '1'; an input
-- other than '0' or '1' passes as 'X').
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Multiplexer_8_1 IS
  PORT( I0,I1,I2,I3,I4,I5,I6,I7: IN std_logic;
        S2,S1,S0: IN std_logic;
        Q: OUT std_logic );
END Multiplexer_8_1;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Multiplexer_8_1 IS
  SIGNAL Sel: std_logic_vector(2 DOWNTO 0);
BEGIN
  Sel <= S2 & S1 & S0;
  WITH Sel SELECT
    Q <= To_X01(I0) WHEN "000",
         To_X01(I1) WHEN "001",
         To_X01(I2) WHEN "010",
         To_X01(I3) WHEN "011",
         To_X01(I4) WHEN "100",
         To_X01(I5) WHEN "101",
         To_X01(I6) WHEN "110",
         To_X01(I7) WHEN "111",
         'X' WHEN OTHERS;
END behavioral;


