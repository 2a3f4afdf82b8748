--------------------------------------------------------------------
-- Multiplexer 8 to 1: Q is the input that S2..S0 select
-- ('X' while a select input is neither '0' nor '1').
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
    Q <= I0 WHEN "000",
         I1 WHEN "001",
         I2 WHEN "010",
         I3 WHEN "011",
         I4 WHEN "100",
         I5 WHEN "101",
         I6 WHEN "110",
         I7 WHEN "111",
         'X' WHEN OTHERS;
END behavioral;


