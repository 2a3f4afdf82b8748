--------------------------------------------------------------------
-- Demultiplexer 1 to 16: the output that S3..S0 select takes I,
-- the others are '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Demultiplexer_1_16 IS
  PORT( I: IN std_logic;
        S3,S2,S1,S0: IN std_logic;
        Q0,Q1,Q2,Q3,Q4,Q5,Q6,Q7: OUT std_logic;
        Q8,Q9,Q10,Q11,Q12,Q13,Q14,Q15: OUT std_logic );
END Demultiplexer_1_16;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_16 IS
  SIGNAL V: std_logic_vector(4 DOWNTO 0);
  SIGNAL Y: std_logic_vector(15 DOWNTO 0);
BEGIN
  V <= I & S3 & S2 & S1 & S0;
  WITH V SELECT
    Y <= "0000000000000001" WHEN "10000",
         "0000000000000010" WHEN "10001",
         "0000000000000100" WHEN "10010",
         "0000000000001000" WHEN "10011",
         "0000000000010000" WHEN "10100",
         "0000000000100000" WHEN "10101",
         "0000000001000000" WHEN "10110",
         "0000000010000000" WHEN "10111",
         "0000000100000000" WHEN "11000",
         "0000001000000000" WHEN "11001",
         "0000010000000000" WHEN "11010",
         "0000100000000000" WHEN "11011",
         "0001000000000000" WHEN "11100",
         "0010000000000000" WHEN "11101",
         "0100000000000000" WHEN "11110",
         "1000000000000000" WHEN "11111",
         "0000000000000000" WHEN "00000" | "00001" | "00010" | "00011" |
                                 "00100" | "00101" | "00110" | "00111" |
                                 "01000" | "01001" | "01010" | "01011" |
                                 "01100" | "01101" | "01110" | "01111",
         "XXXXXXXXXXXXXXXX" WHEN OTHERS;
  Q0 <= Y(0);
  Q1 <= Y(1);
  Q2 <= Y(2);
  Q3 <= Y(3);
  Q4 <= Y(4);
  Q5 <= Y(5);
  Q6 <= Y(6);
  Q7 <= Y(7);
  Q8 <= Y(8);
  Q9 <= Y(9);
  Q10 <= Y(10);
  Q11 <= Y(11);
  Q12 <= Y(12);
  Q13 <= Y(13);
  Q14 <= Y(14);
  Q15 <= Y(15);
END behavioral;


