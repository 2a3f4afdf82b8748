--------------------------------------------------------------------
-- NAND gate with 2 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NAND2_gate IS
  PORT( I0,I1: IN std_logic;
        O: OUT std_logic );
END NAND2_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NAND2_gate IS
BEGIN
  O <= NOT (I0 AND I1);
END behavioral;


