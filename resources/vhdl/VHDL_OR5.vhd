--------------------------------------------------------------------
-- OR gate with 5 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY OR5_gate IS
  PORT( I0,I1,I2,I3,I4: IN std_logic;
        O: OUT std_logic );
END OR5_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF OR5_gate IS
BEGIN
  O <= I0 OR I1 OR I2 OR I3 OR I4;
END behavioral;


