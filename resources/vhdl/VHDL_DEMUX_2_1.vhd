--------------------------------------------------------------------
-- Demultiplexer 1 to 2: the output that S0 selects takes I
-- (as 'X' when I is neither '0' nor '1'), the others are '0'; 'X' on
-- all while a select input is undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Demultiplexer_1_2 IS
  PORT( I: IN std_logic;
        S0: IN std_logic;
        Q0,Q1: OUT std_logic );
END Demultiplexer_1_2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_2 IS
BEGIN
  PROCESS(I, S0)
    VARIABLE S: std_logic_vector(0 DOWNTO 0);
    VARIABLE Y: std_logic_vector(1 DOWNTO 0);
  BEGIN
    S(0) := S0;
    IF Is_X(S) THEN
      Y := (OTHERS => 'X');
    ELSE
      Y := (OTHERS => '0');
      Y(to_integer(unsigned(S))) := To_X01(I);
    END IF;
    Q0 <= Y(0);
    Q1 <= Y(1);
  END PROCESS;
END behavioral;


