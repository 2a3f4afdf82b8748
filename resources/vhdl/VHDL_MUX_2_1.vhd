--------------------------------------------------------------------
-- Multiplexer 2 to 1: Q is the input that S0 selects
-- ('X' while a select input is neither '0' nor '1'; an input
-- other than '0' or '1' passes as 'X').
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Multiplexer_2_1 IS
  PORT( I0,I1: IN std_logic;
        S0: IN std_logic;
        Q: OUT std_logic );
END Multiplexer_2_1;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Multiplexer_2_1 IS
  SIGNAL Sel: std_logic_vector(0 DOWNTO 0);
BEGIN
  Sel(0) <= S0;
  WITH Sel SELECT
    Q <= To_X01(I0) WHEN "0",
         To_X01(I1) WHEN "1",
         'X' WHEN OTHERS;
END behavioral;


