--------------------------------------------------------------------
-- OR gate with 3 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY OR3_gate IS
  PORT( I0,I1,I2: IN std_logic;
        O: OUT std_logic );
END OR3_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF OR3_gate IS
BEGIN
  O <= I0 OR I1 OR I2;
END behavioral;


