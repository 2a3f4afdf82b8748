--------------------------------------------------------------------
-- EXOR gate with 4 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EXOR4_gate IS
  PORT( I0,I1,I2,I3: IN std_logic;
        O: OUT std_logic );
END EXOR4_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EXOR4_gate IS
BEGIN
  O <= I0 XOR I1 XOR I2 XOR I3;
END behavioral;


