--------------------------------------------------------------------
-- EXOR gate with 8 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EXOR8_gate IS
  PORT( I0,I1,I2,I3,I4,I5,I6,I7: IN std_logic;
        O: OUT std_logic );
END EXOR8_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EXOR8_gate IS
BEGIN
  O <= I0 XOR I1 XOR I2 XOR I3 XOR I4 XOR I5 XOR I6 XOR I7;
END behavioral;


