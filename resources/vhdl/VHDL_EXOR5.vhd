--------------------------------------------------------------------
-- EXOR gate with 5 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EXOR5_gate IS
  PORT( I0,I1,I2,I3,I4: IN std_logic;
        O: OUT std_logic );
END EXOR5_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EXOR5_gate IS
BEGIN
  O <= I0 XOR I1 XOR I2 XOR I3 XOR I4;
END behavioral;


