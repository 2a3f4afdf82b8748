--------------------------------------------------------------------
-- Buffer: O follows I ('X' for any I other than '0' and '1').
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Buffer_gate IS
  PORT( I: IN std_logic;
        O: OUT std_logic );
END Buffer_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Buffer_gate IS
BEGIN
  O <= To_X01(I);
END behavioral;


