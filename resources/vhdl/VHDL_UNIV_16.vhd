--------------------------------------------------------------------
-- Universal shift register, 16 bits: asynchronous clear (nCL); on the
-- rising edge of Ck, S1 S0 = 01 shifts right (Rin enters at the top),
-- 10 shifts left (Lin enters at bit 0), 11 loads P, 00 holds.
-- Undefined inputs act as in the simulator: nCL as '1', an undefined
-- S1 or S0 holds, undefined data enter as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Universal16 IS
  PORT( Ck,nCL,S1,S0,Rin,Lin: IN std_logic;
        P15,P14,P13,P12,P11,P10,P9,P8: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q15,Q14,Q13,Q12,Q11,Q10,Q9,Q8: OUT std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic );
END Universal16;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Universal16 IS
  SIGNAL R: std_logic_vector(15 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
    VARIABLE M: std_logic_vector(1 DOWNTO 0);
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      M := S1 & S0;
      CASE M IS
        WHEN "01" =>
          R <= To_X01(Rin) & R(15 DOWNTO 1);
        WHEN "10" =>
          R <= R(14 DOWNTO 0) & To_X01(Lin);
        WHEN "11" =>
          R <= To_X01(std_logic_vector'(P15, P14, P13, P12, P11, P10, P9, P8,
                                       P7, P6, P5, P4, P3, P2, P1, P0));
        WHEN OTHERS =>
          NULL;
      END CASE;
    END IF;
  END PROCESS;

  Q15 <= R(15);
  Q14 <= R(14);
  Q13 <= R(13);
  Q12 <= R(12);
  Q11 <= R(11);
  Q10 <= R(10);
  Q9 <= R(9);
  Q8 <= R(8);
  Q7 <= R(7);
  Q6 <= R(6);
  Q5 <= R(5);
  Q4 <= R(4);
  Q3 <= R(3);
  Q2 <= R(2);
  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


