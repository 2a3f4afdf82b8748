--------------------------------------------------------------------
-- NOR gate with 4 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NOR4_gate IS
  PORT( I0,I1,I2,I3: IN std_logic;
        O: OUT std_logic );
END NOR4_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NOR4_gate IS
BEGIN
  O <= NOT (I0 OR I1 OR I2 OR I3);
END behavioral;


