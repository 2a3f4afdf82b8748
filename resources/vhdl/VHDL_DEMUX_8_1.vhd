--------------------------------------------------------------------
-- Demultiplexer 1 to 8: the output that S2..S0 select takes I,
-- the others are '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Demultiplexer_1_8 IS
  PORT( I: IN std_logic;
        S2,S1,S0: IN std_logic;
        Q0,Q1,Q2,Q3,Q4,Q5,Q6,Q7: OUT std_logic );
END Demultiplexer_1_8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_8 IS
  SIGNAL V: std_logic_vector(3 DOWNTO 0);
  SIGNAL Y: std_logic_vector(7 DOWNTO 0);
BEGIN
  V <= I & S2 & S1 & S0;
  WITH V SELECT
    Y <= "00000001" WHEN "1000",
         "00000010" WHEN "1001",
         "00000100" WHEN "1010",
         "00001000" WHEN "1011",
         "00010000" WHEN "1100",
         "00100000" WHEN "1101",
         "01000000" WHEN "1110",
         "10000000" WHEN "1111",
         "00000000" WHEN "0000" | "0001" | "0010" | "0011" |
                         "0100" | "0101" | "0110" | "0111",
         "XXXXXXXX" WHEN OTHERS;
  Q0 <= Y(0);
  Q1 <= Y(1);
  Q2 <= Y(2);
  Q3 <= Y(3);
  Q4 <= Y(4);
  Q5 <= Y(5);
  Q6 <= Y(6);
  Q7 <= Y(7);
END behavioral;


