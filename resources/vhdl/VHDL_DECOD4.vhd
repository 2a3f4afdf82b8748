--------------------------------------------------------------------
-- Decoder 2 to 4: while EN is '1' the output that A1..A0 select
-- is '1', all others '0'; all '0' while EN is '0'; 'X' on all
-- while EN, or with EN '1' an address input, is undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Decoder_2_4 IS
  PORT( A1,A0: IN std_logic;
        EN: IN std_logic;
        Y0,Y1,Y2,Y3: OUT std_logic );
END Decoder_2_4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_2_4 IS
BEGIN
  PROCESS(A1, A0, EN)
    VARIABLE A: std_logic_vector(1 DOWNTO 0);
    VARIABLE Y: std_logic_vector(3 DOWNTO 0);
  BEGIN
    A := A1 & A0;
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
  END PROCESS;
END behavioral;


