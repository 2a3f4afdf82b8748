--------------------------------------------------------------------
-- Buffer: O follows I.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Buffer_gate IS
  PORT( I: IN std_logic;
        O: OUT std_logic );
END Buffer_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Buffer_gate IS
BEGIN
  O <= I;
END behavioral;


