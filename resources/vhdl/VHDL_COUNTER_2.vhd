--------------------------------------------------------------------
-- Presettable up/down counter, 2 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
-- Undefined inputs act as in the simulator: nCL and nLD as '1', EN as
-- '0'; an undefined UD keeps the count; a P bit loaded undefined stays
-- 'X' (bit in U) while the others count.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Counter2 IS
  PORT( Ck,nCL,nLD,EN,UD: IN std_logic;
        P1,P0: IN std_logic;
        Q1,Q0: OUT std_logic;
        Tc: OUT std_logic );
END Counter2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Counter2 IS
  SIGNAL C: unsigned(1 DOWNTO 0) := (OTHERS => '0');
  SIGNAL U: std_logic_vector(1 DOWNTO 0) := (OTHERS => '1');
BEGIN
  PROCESS(Ck, nCL)
    VARIABLE P: std_logic_vector(1 DOWNTO 0);
  BEGIN
    IF nCL = '0' THEN
      C <= (OTHERS => '0');
      U <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        P := (P1, P0);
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

  Q1 <= 'X' WHEN U(1) = '1' ELSE C(1);
  Q0 <= 'X' WHEN U(0) = '1' ELSE C(0);
END behavioral;


