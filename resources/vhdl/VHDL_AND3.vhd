--------------------------------------------------------------------
-- AND gate with 3 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY AND3_gate IS
  PORT( I0,I1,I2: IN std_logic;
        O: OUT std_logic );
END AND3_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF AND3_gate IS
BEGIN
  O <= I0 AND I1 AND I2;
END behavioral;


