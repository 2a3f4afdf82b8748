--------------------------------------------------------------------
-- Parallel-in parallel-out register, 32 bits: asynchronous clear (nCL),
-- load of P on the rising edge of Ck.
-- Undefined inputs act as in the simulator: an undefined nCL as '1',
-- an undefined P bit is loaded as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY PiPo32 IS
  PORT( Ck,nCL: IN std_logic;
        P31,P30,P29,P28,P27,P26,P25,P24: IN std_logic;
        P23,P22,P21,P20,P19,P18,P17,P16: IN std_logic;
        P15,P14,P13,P12,P11,P10,P9,P8: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q31,Q30,Q29,Q28,Q27,Q26,Q25,Q24: OUT std_logic;
        Q23,Q22,Q21,Q20,Q19,Q18,Q17,Q16: OUT std_logic;
        Q15,Q14,Q13,Q12,Q11,Q10,Q9,Q8: OUT std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic );
END PiPo32;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF PiPo32 IS
  SIGNAL R: std_logic_vector(31 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(std_logic_vector'(P31, P30, P29, P28, P27, P26, P25, P24,
                                    P23, P22, P21, P20, P19, P18, P17, P16,
                                    P15, P14, P13, P12, P11, P10, P9, P8,
                                    P7, P6, P5, P4, P3, P2, P1, P0));
    END IF;
  END PROCESS;

  Q31 <= R(31);
  Q30 <= R(30);
  Q29 <= R(29);
  Q28 <= R(28);
  Q27 <= R(27);
  Q26 <= R(26);
  Q25 <= R(25);
  Q24 <= R(24);
  Q23 <= R(23);
  Q22 <= R(22);
  Q21 <= R(21);
  Q20 <= R(20);
  Q19 <= R(19);
  Q18 <= R(18);
  Q17 <= R(17);
  Q16 <= R(16);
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


