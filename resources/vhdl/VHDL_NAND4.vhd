--------------------------------------------------------------------
-- NAND gate with 4 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NAND4_gate IS
  PORT( I0,I1,I2,I3: IN std_logic;
        O: OUT std_logic );
END NAND4_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NAND4_gate IS
BEGIN
  O <= NOT (I0 AND I1 AND I2 AND I3);
END behavioral;


