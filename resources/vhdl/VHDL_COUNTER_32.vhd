--------------------------------------------------------------------
-- Presettable up/down counter, 32 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
-- Undefined inputs act as in the simulator: nCL and nLD as '1', EN as
-- '0'; an undefined UD keeps the count; a P bit loaded undefined stays
-- 'X' (bit in U) while the others count.  Tc is the simulator's: it
-- takes UD only when the counter clears, loads or counts, so a UD
-- changing between edges turns Tc at the next edge, not at once.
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
  SIGNAL C: unsigned(31 DOWNTO 0) := (OTHERS => '0');
  SIGNAL U: std_logic_vector(31 DOWNTO 0) := (OTHERS => '1');
  SIGNAL T: std_logic := 'X';

  -- Terminal count of count N with unknown bits K for direction D: all
  -- ones counting up, all zeros counting down; 'X' while a bit or the
  -- direction is unknown.
  FUNCTION TcOf(N: unsigned; K: std_logic_vector; D: std_logic) RETURN std_logic IS
    VARIABLE H, L: std_logic;
    VARIABLE Known: boolean;
  BEGIN
    H := '1';
    L := '1';
    Known := D = '0' OR D = '1';
    FOR i IN N'RANGE LOOP
      H := H AND N(i);
      L := L AND NOT N(i);
      IF K(i) /= '0' THEN
        Known := FALSE;
      END IF;
    END LOOP;
    IF Known THEN
      RETURN (H AND D) OR (L AND NOT D);
    END IF;
    RETURN 'X';
  END TcOf;
BEGIN
  PROCESS(Ck, nCL)
    VARIABLE P, K: std_logic_vector(31 DOWNTO 0);
    VARIABLE N: unsigned(31 DOWNTO 0);
    VARIABLE Take: boolean;
  BEGIN
    IF nCL = '0' THEN
      C <= (OTHERS => '0');
      U <= (OTHERS => '0');
      -- The cleared Tc takes UD when the clear falls and at each rising
      -- edge while it holds, never at a falling edge.  Hardware has no
      -- such moments: there it follows UD while the clear holds.
      Take := TRUE;
      -- pragma translate_off
      Take := nCL'EVENT OR rising_edge(Ck);
      -- pragma translate_on
      IF Take THEN
        T <= TcOf(to_unsigned(0, 32), (K'RANGE => '0'), UD);
      END IF;
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        P := (P31, P30, P29, P28, P27, P26, P25, P24,
              P23, P22, P21, P20, P19, P18, P17, P16,
              P15, P14, P13, P12, P11, P10, P9, P8,
              P7, P6, P5, P4, P3, P2, P1, P0);
        FOR i IN P'RANGE LOOP
          IF P(i) = '1' THEN
            N(i) := '1';
          ELSE
            N(i) := '0';
          END IF;
          IF P(i) = '0' OR P(i) = '1' THEN
            K(i) := '0';
          ELSE
            K(i) := '1';
          END IF;
        END LOOP;
        C <= N;
        U <= K;
        T <= TcOf(N, K, UD);
      ELSIF EN = '1' AND (UD = '1' OR UD = '0') THEN
        IF UD = '1' THEN
          N := C + 1;
        ELSE
          N := C - 1;
        END IF;
        C <= N;
        T <= TcOf(N, U, UD);
      END IF;
    END IF;
  END PROCESS;

  Tc <= T;
  Q31 <= 'X' WHEN U(31) = '1' ELSE C(31);
  Q30 <= 'X' WHEN U(30) = '1' ELSE C(30);
  Q29 <= 'X' WHEN U(29) = '1' ELSE C(29);
  Q28 <= 'X' WHEN U(28) = '1' ELSE C(28);
  Q27 <= 'X' WHEN U(27) = '1' ELSE C(27);
  Q26 <= 'X' WHEN U(26) = '1' ELSE C(26);
  Q25 <= 'X' WHEN U(25) = '1' ELSE C(25);
  Q24 <= 'X' WHEN U(24) = '1' ELSE C(24);
  Q23 <= 'X' WHEN U(23) = '1' ELSE C(23);
  Q22 <= 'X' WHEN U(22) = '1' ELSE C(22);
  Q21 <= 'X' WHEN U(21) = '1' ELSE C(21);
  Q20 <= 'X' WHEN U(20) = '1' ELSE C(20);
  Q19 <= 'X' WHEN U(19) = '1' ELSE C(19);
  Q18 <= 'X' WHEN U(18) = '1' ELSE C(18);
  Q17 <= 'X' WHEN U(17) = '1' ELSE C(17);
  Q16 <= 'X' WHEN U(16) = '1' ELSE C(16);
  Q15 <= 'X' WHEN U(15) = '1' ELSE C(15);
  Q14 <= 'X' WHEN U(14) = '1' ELSE C(14);
  Q13 <= 'X' WHEN U(13) = '1' ELSE C(13);
  Q12 <= 'X' WHEN U(12) = '1' ELSE C(12);
  Q11 <= 'X' WHEN U(11) = '1' ELSE C(11);
  Q10 <= 'X' WHEN U(10) = '1' ELSE C(10);
  Q9 <= 'X' WHEN U(9) = '1' ELSE C(9);
  Q8 <= 'X' WHEN U(8) = '1' ELSE C(8);
  Q7 <= 'X' WHEN U(7) = '1' ELSE C(7);
  Q6 <= 'X' WHEN U(6) = '1' ELSE C(6);
  Q5 <= 'X' WHEN U(5) = '1' ELSE C(5);
  Q4 <= 'X' WHEN U(4) = '1' ELSE C(4);
  Q3 <= 'X' WHEN U(3) = '1' ELSE C(3);
  Q2 <= 'X' WHEN U(2) = '1' ELSE C(2);
  Q1 <= 'X' WHEN U(1) = '1' ELSE C(1);
  Q0 <= 'X' WHEN U(0) = '1' ELSE C(0);
END behavioral;


