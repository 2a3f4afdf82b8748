--------------------------------------------------------------------
-- AND gate with 2 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY AND2_gate IS
  PORT( I0,I1: IN std_logic;
        O: OUT std_logic );
END AND2_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF AND2_gate IS
BEGIN
  O <= I0 AND I1;
END behavioral;


