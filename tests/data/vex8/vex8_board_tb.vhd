-- Runs an exported VEX8 board (entity TESTBOARD) and prints its state at
-- every instruction boundary in the trace format of vex8run --trace:
--   STEP <cycles> PC=.. SP=.. A=.. F=.. B=.. C=.. D=.. E=.. H=.. L=.. IX=..
--        IY=.. IFF=b PORTS=oa,ob,oc,od STEPSYNC=b AT=<ns>
-- Registers and flags are read through the board's debug read-out; cycles
-- count from the first fetch; AT is the simulation time, which places the
-- RAM stores a waveform of the board's bus shows.  INT goes low after the falling edge that
-- completes cycle IntAt (0: from the start) and is released on INTA.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;
USE std.textio.ALL;

ENTITY vex8_tb IS
  GENERIC( Steps: integer := 10;
           IntAt: integer := -1;
           InA, InB, InC, InD: integer := 0 );
END vex8_tb;

ARCHITECTURE sim OF vex8_tb IS
  SIGNAL CK, nRESET, nINT: std_logic := '1';
  SIGNAL CKOUT, nRSOUT, nINTA, nSYNC: std_logic;
  SIGNAL nR, nW: std_logic_vector(3 downto 0);
  SIGNAL IA, IB, IC, ID: std_logic_vector(7 downto 0);
  SIGNAL OA, OB, OC, OD: std_logic_vector(7 downto 0);
  SIGNAL NRES, STEPSYNC: std_logic;
  SIGNAL Sel: std_logic_vector(4 downto 0) := "00000";
  SIGNAL Ni: std_logic := '0';
  SIGNAL RO: std_logic_vector(3 downto 0);
BEGIN
  IA <= std_logic_vector(to_unsigned(InA, 8));
  IB <= std_logic_vector(to_unsigned(InB, 8));
  IC <= std_logic_vector(to_unsigned(InC, 8));
  ID <= std_logic_vector(to_unsigned(InD, 8));

  DUT: ENTITY work.TESTBOARD PORT MAP (
    CK, nRESET, nINT, CKOUT, nRSOUT, nINTA, nSYNC,
    nR(0), IA(0), IA(1), IA(2), IA(3), IA(4), IA(5), IA(6), IA(7),
    nR(1), IB(0), IB(1), IB(2), IB(3), IB(4), IB(5), IB(6), IB(7),
    nR(2), IC(0), IC(1), IC(2), IC(3), IC(4), IC(5), IC(6), IC(7),
    nR(3), ID(0), ID(1), ID(2), ID(3), ID(4), ID(5), ID(6), ID(7),
    nW(0), OA(0), OA(1), OA(2), OA(3), OA(4), OA(5), OA(6), OA(7),
    nW(1), OB(0), OB(1), OB(2), OB(3), OB(4), OB(5), OB(6), OB(7),
    nW(2), OC(0), OC(1), OC(2), OC(3), OC(4), OC(5), OC(6), OC(7),
    nW(3), OD(0), OD(1), OD(2), OD(3), OD(4), OD(5), OD(6), OD(7),
    NRES, STEPSYNC, Sel(0), Sel(1), Sel(2), Sel(3), Sel(4), Ni, RO(0), RO(1), RO(2), RO(3) );

  PROCESS
    TYPE TShadow IS ARRAY (0 TO 32767) OF integer RANGE -1 TO 255;
    VARIABLE Shadow: TShadow := (OTHERS => -1);
    VARIABLE l: line;
    VARIABLE Rises, Base, Boundaries, Quiet, a, d: integer := 0;
    VARIABLE Started: boolean := false;
    VARIABLE LastSync: std_logic := '1';

    -- One debug value: the two nibbles of selection S.
    PROCEDURE ReadOut(s: integer; v: OUT std_logic_vector(7 downto 0)) IS
    BEGIN
      Sel <= std_logic_vector(to_unsigned(s, 5));
      Ni <= '0';
      WAIT FOR 1 ns;
      v(3 downto 0) := RO;
      Ni <= '1';
      WAIT FOR 1 ns;
      v(7 downto 4) := RO;
    END PROCEDURE;

    PROCEDURE Put(name: string; s: integer) IS
      VARIABLE v: std_logic_vector(7 downto 0);
    BEGIN
      ReadOut(s, v);
      write(l, " " & name & "=" & to_hstring(v));
    END PROCEDURE;

    PROCEDURE PutWord(name: string; s: integer) IS
      VARIABLE hi, lo: std_logic_vector(7 downto 0);
    BEGIN
      ReadOut(s, hi);
      ReadOut(s + 1, lo);
      write(l, " " & name & "=" & to_hstring(hi) & to_hstring(lo));
    END PROCEDURE;

    PROCEDURE PrintStep IS
      VARIABLE f, v: std_logic_vector(7 downto 0) := (OTHERS => '0');
      CONSTANT FlagBits: integer_vector(0 TO 5) := (0, 1, 2, 4, 6, 7);
    BEGIN
      write(l, string'("STEP ") & integer'image(Rises - Base));
      PutWord("PC", 0);
      PutWord("SP", 2);
      Put("A", 4);
      FOR i IN 0 TO 5 LOOP
        ReadOut(5 + i, v);
        f(FlagBits(i)) := v(0);
      END LOOP;
      write(l, " F=" & to_hstring(f));
      Put("B", 16);
      Put("C", 17);
      Put("D", 18);
      Put("E", 19);
      Put("H", 20);
      Put("L", 21);
      PutWord("IX", 22);
      PutWord("IY", 30);
      ReadOut(11, v);
      write(l, " IFF=" & to_string(v(0)));
      write(l, " PORTS=" & to_hstring(OA) & "," & to_hstring(OB) & "," & to_hstring(OC) & "," & to_hstring(OD));
      write(l, " STEPSYNC=" & to_string(STEPSYNC));
      write(l, " AT=" & integer'image(now / 1 ns));
      writeline(output, l);
    END PROCEDURE;
  BEGIN
    IF IntAt = 0 THEN nINT <= '0'; END IF;
    CK <= '0';
    WAIT FOR 5 ns;
    LOOP
      CK <= '1';
      WAIT FOR 5 ns;
      Rises := Rises + 1;
      CK <= '0';
      WAIT FOR 1 ns;
      IF nINTA = '0' THEN nINT <= '1'; END IF;
      IF nSYNC = '0' AND LastSync = '1' THEN
        IF NOT Started THEN
          Started := true;
          Base := Rises;
        END IF;
        PrintStep;
        Boundaries := Boundaries + 1;
        Quiet := 0;
        EXIT WHEN Boundaries > Steps;
      ELSIF Started THEN
        Quiet := Quiet + 1;
        IF Quiet > 64 THEN
          write(l, string'("STALL"));
          writeline(output, l);
          EXIT;
        END IF;
      END IF;
      LastSync := nSYNC;
      IF Started AND Rises - Base + 1 = IntAt THEN nINT <= '0'; END IF;
      WAIT FOR 30 ns;
    END LOOP;
    write(l, string'("END"));
    writeline(output, l);
    WAIT;
  END PROCESS;
END sim;
