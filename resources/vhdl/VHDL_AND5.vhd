--------------------------------------------------------------------
-- AND gate with 5 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY AND5_gate IS
  PORT( I0,I1,I2,I3,I4: IN std_logic;
        O: OUT std_logic );
END AND5_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF AND5_gate IS
BEGIN
  O <= I0 AND I1 AND I2 AND I3 AND I4;
END behavioral;


