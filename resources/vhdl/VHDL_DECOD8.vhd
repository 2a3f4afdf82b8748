--------------------------------------------------------------------
-- Decoder 3 to 8: while EN is '1' the output that A2..A0 select
-- is '1', all others '0'; all '0' while EN is '0'; 'X' on all
-- while EN, or with EN '1' an address input, is undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Decoder_3_8 IS
  PORT( A2,A1,A0: IN std_logic;
        EN: IN std_logic;
        Y0,Y1,Y2,Y3,Y4,Y5,Y6,Y7: OUT std_logic );
END Decoder_3_8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_3_8 IS
BEGIN
  PROCESS(A2, A1, A0, EN)
    VARIABLE A: std_logic_vector(2 DOWNTO 0);
    VARIABLE Y: std_logic_vector(7 DOWNTO 0);
  BEGIN
    A := A2 & A1 & A0;
    IF EN = '0' THEN
      Y := (OTHERS => '0');
    ELSIF EN /= '1' OR Is_X(A) THEN
      Y := (OTHERS => 'X');
    ELSE
      Y := (OTHERS => '0');
      Y(to_integer(unsigned(A))) := '1';
    END IF;
    Y0 <= Y(0);
    Y1 <= Y(1);
    Y2 <= Y(2);
    Y3 <= Y(3);
    Y4 <= Y(4);
    Y5 <= Y(5);
    Y6 <= Y(6);
    Y7 <= Y(7);
  END PROCESS;
END behavioral;


