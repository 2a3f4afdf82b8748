#!/usr/bin/env python3
"""The header rules of scripts/check-names.py on small headers of its own."""
import os
import runpy
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The checker's file name is no module name; its functions are read from it.
checker = runpy.run_path(os.path.join(HERE, '..', '..', 'scripts', 'check-names.py'))


def findings(path, code):
    return checker['main_type_findings'](path, checker['strip_literals'](code))


class MainType(unittest.TestCase):
    def test_headers_whose_type_ends_in_the_file_name_must_declare_it(self):
        cases = [
            # (header, code, flagged)
            ('micro/Assembler.h', 'class TVEX8Assembler {\n};', True),
            ('micro/Assembler.h', 'class TAssembler {\n};', False),
            ('micro/Vex8Cpu.h', 'class TVEX8Cpu {\n};', False),
            ('suite/Channel.h', 'class TIPCChannel : public TBase {\n};', True),
            ('circuit/simulation/KernelCircuit.h', 'class TKernelCircuit {\n};', False),
            ('fsm/ui/Find.h', 'class TFindDialog : public QDialog {\n};', False),
            ('fsm/ui/Find.h', 'class TSearchForm : public QDialog {\n};', True),
            ('fsm/Chart.h', 'struct TRow {\n};\nclass TOther {\n};', False),
            ('tests/fsm/Assembler.h', 'class TVEX8Assembler {\n};', False),
        ]
        for path, code, flagged in cases:
            with self.subTest(path=path, code=code):
                self.assertEqual(bool(findings(path, code)), flagged, findings(path, code))

    def test_a_type_named_in_a_string_is_no_declaration(self):
        self.assertEqual(findings('micro/Assembler.h', 'const char* k = "class TVEX8Assembler {";'), [])


if __name__ == '__main__':
    unittest.main()
