--------------------------------------------------------------------
-- Demultiplexer 1 to 4: the output that S1..S0 select takes I,
-- the others are '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Demultiplexer_1_4 IS
  PORT( I: IN std_logic;
        S1,S0: IN std_logic;
        Q0,Q1,Q2,Q3: OUT std_logic );
END Demultiplexer_1_4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_4 IS
  SIGNAL V: std_logic_vector(2 DOWNTO 0);
  SIGNAL Y: std_logic_vector(3 DOWNTO 0);
BEGIN
  V <= I & S1 & S0;
  WITH V SELECT
    Y <= "0001" WHEN "100",
         "0010" WHEN "101",
         "0100" WHEN "110",
         "1000" WHEN "111",
         "0000" WHEN "000" | "001" | "010" | "011",
         "XXXX" WHEN OTHERS;
  Q0 <= Y(0);
  Q1 <= Y(1);
  Q2 <= Y(2);
  Q3 <= Y(3);
END behavioral;


