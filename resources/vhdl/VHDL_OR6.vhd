--------------------------------------------------------------------
-- OR gate with 6 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY OR6_gate IS
  PORT( I0,I1,I2,I3,I4,I5: IN std_logic;
        O: OUT std_logic );
END OR6_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF OR6_gate IS
BEGIN
  O <= I0 OR I1 OR I2 OR I3 OR I4 OR I5;
END behavioral;


