--------------------------------------------------------------------
-- Presettable up/down counter, 2 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
-- Undefined inputs act as in the simulator: nCL and nLD as '1', EN as
-- '0'; an undefined UD keeps the count; a P bit loaded undefined stays
-- 'X' (bit in U) while the others count.  Tc is the simulator's: it
-- takes UD only when the counter clears, loads or counts, so a UD
-- changing between edges turns Tc at the next edge, not at once.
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
    VARIABLE P, K: std_logic_vector(1 DOWNTO 0);
    VARIABLE N: unsigned(1 DOWNTO 0);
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
        T <= TcOf(to_unsigned(0, 2), (K'RANGE => '0'), UD);
      END IF;
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        P := (P1, P0);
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
  Q1 <= 'X' WHEN U(1) = '1' ELSE C(1);
  Q0 <= 'X' WHEN U(0) = '1' ELSE C(0);
END behavioral;


