--------------------------------------------------------------------
-- Multiplexer 4 to 1: Q is the input that S1..S0 select
-- ('X' while a select input is neither '0' nor '1'; an input
-- other than '0' or '1' passes as 'X').
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Multiplexer_4_1 IS
  PORT( I0,I1,I2,I3: IN std_logic;
        S1,S0: IN std_logic;
        Q: OUT std_logic );
END Multiplexer_4_1;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Multiplexer_4_1 IS
  SIGNAL Sel: std_logic_vector(1 DOWNTO 0);
BEGIN
  Sel <= S1 & S0;
  WITH Sel SELECT
    Q <= To_X01(I0) WHEN "00",
         To_X01(I1) WHEN "01",
         To_X01(I2) WHEN "10",
         To_X01(I3) WHEN "11",
         'X' WHEN OTHERS;
END behavioral;


