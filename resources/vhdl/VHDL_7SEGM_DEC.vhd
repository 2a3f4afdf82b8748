--------------------------------------------------------------------
-- Hex digit to seven segments (a..g, active low as on the DE boards).
-- An input that is no 0/1 value shows a dash.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SevenSegmDecoder IS
  PORT( D3, D2, D1, D0: IN std_logic;
        Sa, Sb, Sc, Sd, Se, Sf, Sg: OUT std_logic );
END SevenSegmDecoder;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SevenSegmDecoder IS
  SIGNAL Value: std_logic_vector(3 DOWNTO 0);
  SIGNAL Lit: std_logic_vector(6 DOWNTO 0);  -- g..a, '1' lit
BEGIN
  Value <= D3 & D2 & D1 & D0;
  WITH Value SELECT Lit <=
    "0111111" WHEN "0000",
    "0000110" WHEN "0001",
    "1011011" WHEN "0010",
    "1001111" WHEN "0011",
    "1100110" WHEN "0100",
    "1101101" WHEN "0101",
    "1111101" WHEN "0110",
    "0000111" WHEN "0111",
    "1111111" WHEN "1000",
    "1101111" WHEN "1001",
    "1110111" WHEN "1010",
    "1111100" WHEN "1011",
    "0111001" WHEN "1100",
    "1011110" WHEN "1101",
    "1111001" WHEN "1110",
    "1110001" WHEN "1111",
    "1000000" WHEN OTHERS;
  Sa <= NOT Lit(0);
  Sb <= NOT Lit(1);
  Sc <= NOT Lit(2);
  Sd <= NOT Lit(3);
  Se <= NOT Lit(4);
  Sf <= NOT Lit(5);
  Sg <= NOT Lit(6);
END behavioral;
