--------------------------------------------------------------------
-- Decoder 3 to 8: while EN is '1' the output that A2..A0 select
-- is '1', all others '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Decoder_3_8 IS
  PORT( A2,A1,A0: IN std_logic;
        EN: IN std_logic;
        Y0,Y1,Y2,Y3,Y4,Y5,Y6,Y7: OUT std_logic );
END Decoder_3_8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_3_8 IS
  SIGNAL V: std_logic_vector(3 DOWNTO 0);
  SIGNAL D: std_logic_vector(7 DOWNTO 0);
BEGIN
  V <= EN & A2 & A1 & A0;
  WITH V SELECT
    D <= "00000001" WHEN "1000",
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
  Y0 <= D(0);
  Y1 <= D(1);
  Y2 <= D(2);
  Y3 <= D(3);
  Y4 <= D(4);
  Y5 <= D(5);
  Y6 <= D(6);
  Y7 <= D(7);
END behavioral;


