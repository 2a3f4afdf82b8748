--------------------------------------------------------------------
-- Presettable up/down counter, 32 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Counter32 IS
  PORT( Ck,nCL,nLD,EN,UD: IN std_logic;
        P31,P30,P29,P28,P27,P26,P25,P24: IN std_logic;
        P23,P22,P21,P20,P19,P18,P17,P16: IN std_logic;
        P15,P14,P13,P12,P11,P10,P9,P8: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q31,Q30,Q29,Q28,Q27,Q26,Q25,Q24: OUT std_logic;
        Q23,Q22,Q21,Q20,Q19,Q18,Q17,Q16: OUT std_logic;
        Q15,Q14,Q13,Q12,Q11,Q10,Q9,Q8: OUT std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic;
        Tc: OUT std_logic );
END Counter32;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Counter32 IS
  SIGNAL C: unsigned(31 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL /= '1' THEN
      IF nCL = '0' THEN
        C <= (OTHERS => '0');
      ELSE
        C <= (OTHERS => 'X');
      END IF;
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        C <= (P31, P30, P29, P28, P27, P26, P25, P24,
              P23, P22, P21, P20, P19, P18, P17, P16,
              P15, P14, P13, P12, P11, P10, P9, P8,
              P7, P6, P5, P4, P3, P2, P1, P0);
      ELSIF nLD = '1' AND EN = '0' THEN
        NULL;
      ELSIF nLD = '1' AND EN = '1' AND UD = '1' THEN
        C <= C + 1;
      ELSIF nLD = '1' AND EN = '1' AND UD = '0' THEN
        C <= C - 1;
      ELSE
        C <= (OTHERS => 'X');
      END IF;
    END IF;
  END PROCESS;

  -- Terminal count: all ones counting up, all zeros counting down.
  PROCESS(C, UD)
    VARIABLE H, L: std_logic;
  BEGIN
    H := '1';
    L := '1';
    FOR i IN C'RANGE LOOP
      H := H AND C(i);
      L := L AND NOT C(i);
    END LOOP;
    Tc <= (H AND UD) OR (L AND NOT UD);
  END PROCESS;

  Q31 <= C(31);
  Q30 <= C(30);
  Q29 <= C(29);
  Q28 <= C(28);
  Q27 <= C(27);
  Q26 <= C(26);
  Q25 <= C(25);
  Q24 <= C(24);
  Q23 <= C(23);
  Q22 <= C(22);
  Q21 <= C(21);
  Q20 <= C(20);
  Q19 <= C(19);
  Q18 <= C(18);
  Q17 <= C(17);
  Q16 <= C(16);
  Q15 <= C(15);
  Q14 <= C(14);
  Q13 <= C(13);
  Q12 <= C(12);
  Q11 <= C(11);
  Q10 <= C(10);
  Q9 <= C(9);
  Q8 <= C(8);
  Q7 <= C(7);
  Q6 <= C(6);
  Q5 <= C(5);
  Q4 <= C(4);
  Q3 <= C(3);
  Q2 <= C(2);
  Q1 <= C(1);
  Q0 <= C(0);
END behavioral;


