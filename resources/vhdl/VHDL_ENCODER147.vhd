--------------------------------------------------------------------
-- Priority encoder, active-low: the highest input at '0' gives its
-- number, inverted, on nQ3..nQ0; all inputs '1' give "1111".
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Encoder_147 IS
  PORT( nI1,nI2,nI3,nI4,nI5,nI6,nI7,nI8: IN std_logic;
        nI9: IN std_logic;
        nQ0,nQ1,nQ2,nQ3: OUT std_logic );
END Encoder_147;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Encoder_147 IS
BEGIN
  PROCESS(nI1, nI2, nI3, nI4, nI5, nI6, nI7, nI8, nI9)
    VARIABLE Q: std_logic_vector(3 DOWNTO 0);
  BEGIN
    IF nI9 = '0' THEN
      Q := "0110";
    ELSIF nI9 /= '1' THEN
      Q := "XXXX";
    ELSIF nI8 = '0' THEN
      Q := "0111";
    ELSIF nI8 /= '1' THEN
      Q := "XXXX";
    ELSIF nI7 = '0' THEN
      Q := "1000";
    ELSIF nI7 /= '1' THEN
      Q := "XXXX";
    ELSIF nI6 = '0' THEN
      Q := "1001";
    ELSIF nI6 /= '1' THEN
      Q := "XXXX";
    ELSIF nI5 = '0' THEN
      Q := "1010";
    ELSIF nI5 /= '1' THEN
      Q := "XXXX";
    ELSIF nI4 = '0' THEN
      Q := "1011";
    ELSIF nI4 /= '1' THEN
      Q := "XXXX";
    ELSIF nI3 = '0' THEN
      Q := "1100";
    ELSIF nI3 /= '1' THEN
      Q := "XXXX";
    ELSIF nI2 = '0' THEN
      Q := "1101";
    ELSIF nI2 /= '1' THEN
      Q := "XXXX";
    ELSIF nI1 = '0' THEN
      Q := "1110";
    ELSIF nI1 /= '1' THEN
      Q := "XXXX";
    ELSE
      Q := "1111";
    END IF;
    nQ0 <= Q(0);
    nQ1 <= Q(1);
    nQ2 <= Q(2);
    nQ3 <= Q(3);
  END PROCESS;
END behavioral;


