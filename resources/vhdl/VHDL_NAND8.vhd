--------------------------------------------------------------------
-- NAND gate with 8 inputs.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY NAND8_gate IS
  PORT( I0,I1,I2,I3,I4,I5,I6,I7: IN std_logic;
        O: OUT std_logic );
END NAND8_gate;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF NAND8_gate IS
BEGIN
  O <= NOT (I0 AND I1 AND I2 AND I3 AND I4 AND I5 AND I6 AND I7);
END behavioral;


