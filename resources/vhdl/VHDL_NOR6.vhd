--------------------------------------------------------------------
-- NOR gate with 6 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NOR6_gate IS
  PORT( I0,I1,I2,I3,I4,I5: IN std_logic;
        O: OUT std_logic );
END NOR6_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NOR6_gate IS
BEGIN
  O <= NOT (I0 OR I1 OR I2 OR I3 OR I4 OR I5);
END behavioral;


