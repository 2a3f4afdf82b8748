--------------------------------------------------------------------
-- OR gate with 2 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY OR2_gate IS
  PORT( I0,I1: IN std_logic;
        O: OUT std_logic );
END OR2_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF OR2_gate IS
BEGIN
  O <= I0 OR I1;
END behavioral;


