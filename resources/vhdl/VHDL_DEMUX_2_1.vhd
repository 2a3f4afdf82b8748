--------------------------------------------------------------------
-- Demultiplexer 1 to 2: the output that S0..S0 select takes I,
-- the others are '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Demultiplexer_1_2 IS
  PORT( I: IN std_logic;
        S0: IN std_logic;
        Q0,Q1: OUT std_logic );
END Demultiplexer_1_2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_2 IS
  SIGNAL V: std_logic_vector(1 DOWNTO 0);
  SIGNAL Y: std_logic_vector(1 DOWNTO 0);
BEGIN
  V <= I & S0;
  WITH V SELECT
    Y <= "01" WHEN "10",
         "10" WHEN "11",
         "00" WHEN "00" | "01",
         "XX" WHEN OTHERS;
  Q0 <= Y(0);
  Q1 <= Y(1);
END behavioral;


