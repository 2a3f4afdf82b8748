--------------------------------------------------------------------
-- NAND gate with 5 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NAND5_gate IS
  PORT( I0,I1,I2,I3,I4: IN std_logic;
        O: OUT std_logic );
END NAND5_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NAND5_gate IS
BEGIN
  O <= NOT (I0 AND I1 AND I2 AND I3 AND I4);
END behavioral;


