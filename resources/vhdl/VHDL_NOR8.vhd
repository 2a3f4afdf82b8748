--------------------------------------------------------------------
-- NOR gate with 8 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NOR8_gate IS
  PORT( I0,I1,I2,I3,I4,I5,I6,I7: IN std_logic;
        O: OUT std_logic );
END NOR8_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NOR8_gate IS
BEGIN
  O <= NOT (I0 OR I1 OR I2 OR I3 OR I4 OR I5 OR I6 OR I7);
END behavioral;


