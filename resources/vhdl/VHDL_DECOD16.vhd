--------------------------------------------------------------------
-- Decoder 4 to 16: while EN is '1' the output that A3..A0 select
-- is '1', all others '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Decoder_4_16 IS
  PORT( A3,A2,A1,A0: IN std_logic;
        EN: IN std_logic;
        Y0,Y1,Y2,Y3,Y4,Y5,Y6,Y7: OUT std_logic;
        Y8,Y9,Y10,Y11,Y12,Y13,Y14,Y15: OUT std_logic );
END Decoder_4_16;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_4_16 IS
  SIGNAL V: std_logic_vector(4 DOWNTO 0);
  SIGNAL D: std_logic_vector(15 DOWNTO 0);
BEGIN
  V <= EN & A3 & A2 & A1 & A0;
  WITH V SELECT
    D <= "0000000000000001" WHEN "10000",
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
  Y0 <= D(0);
  Y1 <= D(1);
  Y2 <= D(2);
  Y3 <= D(3);
  Y4 <= D(4);
  Y5 <= D(5);
  Y6 <= D(6);
  Y7 <= D(7);
  Y8 <= D(8);
  Y9 <= D(9);
  Y10 <= D(10);
  Y11 <= D(11);
  Y12 <= D(12);
  Y13 <= D(13);
  Y14 <= D(14);
  Y15 <= D(15);
END behavioral;


