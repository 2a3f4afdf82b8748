--------------------------------------------------------------------
-- NAND gate with 3 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NAND3_gate IS
  PORT( I0,I1,I2: IN std_logic;
        O: OUT std_logic );
END NAND3_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NAND3_gate IS
BEGIN
  O <= NOT (I0 AND I1 AND I2);
END behavioral;


