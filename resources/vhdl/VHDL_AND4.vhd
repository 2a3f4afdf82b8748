--------------------------------------------------------------------
-- AND gate with 4 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY AND4_gate IS
  PORT( I0,I1,I2,I3: IN std_logic;
        O: OUT std_logic );
END AND4_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF AND4_gate IS
BEGIN
  O <= I0 AND I1 AND I2 AND I3;
END behavioral;


