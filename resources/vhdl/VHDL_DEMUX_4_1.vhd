--------------------------------------------------------------------
-- Demultiplexer 1 to 4: the output that S1..S0 select takes I
-- (as 'X' when I is neither '0' nor '1'), the others are '0'; 'X' on
-- all while a select input is undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Demultiplexer_1_4 IS
  PORT( I: IN std_logic;
        S1,S0: IN std_logic;
        Q0,Q1,Q2,Q3: OUT std_logic );
END Demultiplexer_1_4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_4 IS
BEGIN
  PROCESS(I, S1, S0)
    VARIABLE S: std_logic_vector(1 DOWNTO 0);
    VARIABLE Y: std_logic_vector(3 DOWNTO 0);
  BEGIN
    S := S1 & S0;
    IF Is_X(S) THEN
      Y := (OTHERS => 'X');
    ELSE
      Y := (OTHERS => '0');
      Y(to_integer(unsigned(S))) := To_X01(I);
    END IF;
    Q0 <= Y(0);
    Q1 <= Y(1);
    Q2 <= Y(2);
    Q3 <= Y(3);
  END PROCESS;
END behavioral;


