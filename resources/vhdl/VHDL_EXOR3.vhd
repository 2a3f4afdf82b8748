--------------------------------------------------------------------
-- EXOR gate with 3 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EXOR3_gate IS
  PORT( I0,I1,I2: IN std_logic;
        O: OUT std_logic );
END EXOR3_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EXOR3_gate IS
BEGIN
  O <= I0 XOR I1 XOR I2;
END behavioral;


