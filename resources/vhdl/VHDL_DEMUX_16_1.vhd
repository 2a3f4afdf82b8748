--------------------------------------------------------------------
-- Demultiplexer 1 to 16: the output that S3..S0 select takes I
-- (as 'X' when I is neither '0' nor '1'), the others are '0'; 'X' on
-- all while a select input is undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Demultiplexer_1_16 IS
  PORT( I: IN std_logic;
        S3,S2,S1,S0: IN std_logic;
        Q0,Q1,Q2,Q3,Q4,Q5,Q6,Q7: OUT std_logic;
        Q8,Q9,Q10,Q11,Q12,Q13,Q14,Q15: OUT std_logic );
END Demultiplexer_1_16;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Demultiplexer_1_16 IS
BEGIN
  PROCESS(I, S3, S2, S1, S0)
    VARIABLE S: std_logic_vector(3 DOWNTO 0);
    VARIABLE Y: std_logic_vector(15 DOWNTO 0);
  BEGIN
    S := S3 & S2 & S1 & S0;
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
  END PROCESS;
END behavioral;


