--------------------------------------------------------------------
-- Presettable up/down counter, 8 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
-- Undefined inputs act as in the simulator: nCL and nLD as '1', EN as
-- '0'; an undefined UD keeps the count; a P bit loaded undefined stays
-- 'X' (bit in U) while the others count.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Counter8 IS
  PORT( Ck,nCL,nLD,EN,UD: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic;
        Tc: OUT std_logic );
END Counter8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Counter8 IS
  SIGNAL C: unsigned(7 DOWNTO 0) := (OTHERS => '0');
  SIGNAL U: std_logic_vector(7 DOWNTO 0) := (OTHERS => '1');
BEGIN
  PROCESS(Ck, nCL)
    VARIABLE P: std_logic_vector(7 DOWNTO 0);
  BEGIN
    IF nCL = '0' THEN
      C <= (OTHERS => '0');
      U <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        P := (P7, P6, P5, P4, P3, P2, P1, P0);
        FOR i IN P'RANGE LOOP
          IF P(i) = '1' THEN
            C(i) <= '1';
          ELSE
            C(i) <= '0';
          END IF;
          IF P(i) = '0' OR P(i) = '1' THEN
            U(i) <= '0';
          ELSE
            U(i) <= '1';
          END IF;
        END LOOP;
      ELSIF EN = '1' AND UD = '1' THEN
        C <= C + 1;
      ELSIF EN = '1' AND UD = '0' THEN
        C <= C - 1;
      END IF;
    END IF;
  END PROCESS;

  -- Terminal count: all ones counting up, all zeros counting down;
  -- 'X' while a bit or the direction is unknown.
  PROCESS(C, U, UD)
    VARIABLE H, L: std_logic;
    VARIABLE Known: boolean;
  BEGIN
    H := '1';
    L := '1';
    Known := UD = '0' OR UD = '1';
    FOR i IN C'RANGE LOOP
      H := H AND C(i);
      L := L AND NOT C(i);
      IF U(i) /= '0' THEN
        Known := FALSE;
      END IF;
    END LOOP;
    IF Known THEN
      Tc <= (H AND UD) OR (L AND NOT UD);
    ELSE
      Tc <= 'X';
    END IF;
  END PROCESS;

  Q7 <= 'X' WHEN U(7) = '1' ELSE C(7);
  Q6 <= 'X' WHEN U(6) = '1' ELSE C(6);
  Q5 <= 'X' WHEN U(5) = '1' ELSE C(5);
  Q4 <= 'X' WHEN U(4) = '1' ELSE C(4);
  Q3 <= 'X' WHEN U(3) = '1' ELSE C(3);
  Q2 <= 'X' WHEN U(2) = '1' ELSE C(2);
  Q1 <= 'X' WHEN U(1) = '1' ELSE C(1);
  Q0 <= 'X' WHEN U(0) = '1' ELSE C(0);
END behavioral;


