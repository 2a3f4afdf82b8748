--------------------------------------------------------------------
-- Inverter.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NOT_gate IS
  PORT( I: IN std_logic;
        O: OUT std_logic );
END NOT_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NOT_gate IS
BEGIN
  O <= NOT I;
END behavioral;


