--------------------------------------------------------------------
-- EXOR gate with 6 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EXOR6_gate IS
  PORT( I0,I1,I2,I3,I4,I5: IN std_logic;
        O: OUT std_logic );
END EXOR6_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EXOR6_gate IS
BEGIN
  O <= I0 XOR I1 XOR I2 XOR I3 XOR I4 XOR I5;
END behavioral;


