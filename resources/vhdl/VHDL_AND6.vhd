--------------------------------------------------------------------
-- AND gate with 6 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY AND6_gate IS
  PORT( I0,I1,I2,I3,I4,I5: IN std_logic;
        O: OUT std_logic );
END AND6_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF AND6_gate IS
BEGIN
  O <= I0 AND I1 AND I2 AND I3 AND I4 AND I5;
END behavioral;


