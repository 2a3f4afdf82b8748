--------------------------------------------------------------------
-- Decoder 2 to 4: while EN is '1' the output that A1..A0 select
-- is '1', all others '0' ('X' on all for undefined inputs).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Decoder_2_4 IS
  PORT( A1,A0: IN std_logic;
        EN: IN std_logic;
        Y0,Y1,Y2,Y3: OUT std_logic );
END Decoder_2_4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_2_4 IS
  SIGNAL V: std_logic_vector(2 DOWNTO 0);
  SIGNAL D: std_logic_vector(3 DOWNTO 0);
BEGIN
  V <= EN & A1 & A0;
  WITH V SELECT
    D <= "0001" WHEN "100",
         "0010" WHEN "101",
         "0100" WHEN "110",
         "1000" WHEN "111",
         "0000" WHEN "000" | "001" | "010" | "011",
         "XXXX" WHEN OTHERS;
  Y0 <= D(0);
  Y1 <= D(1);
  Y2 <= D(2);
  Y3 <= D(3);
END behavioral;


