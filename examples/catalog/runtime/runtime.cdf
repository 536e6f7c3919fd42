<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<!-- Hidden runtime packages, one implementation per processor. Users never pick
     them; the planner brings them along for the applications that need them. -->
<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.1" TYPE="HIDDEN">
	<TITLE>Core Runtime</TITLE>
	<ABSTRACT>Scheduler, memory and I/O services every application builds on.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/corert-3.1-ppc4.so" TARGET="/vtx-rt/bin/corert.so" VERSION="3.1"/>
		<MERGEINI TARGET="/vtx-rt.ini">
[RUNTIME]
Threads=4
[STARTUP]
Modules=corert;
		</MERGEINI>
	</IMPLEMENTATION>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/corert-3.1-arm7.so" TARGET="/vtx-rt/bin/corert.so" VERSION="3.1"/>
		<MERGEINI TARGET="/vtx-rt.ini">
[RUNTIME]
Threads=4
[STARTUP]
Modules=corert;
		</MERGEINI>
	</IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.2" TYPE="HIDDEN">
	<TITLE>Core Runtime</TITLE>
	<ABSTRACT>Scheduler, memory and I/O services every application builds on.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.2"/></OS>
		<CODEBASE FILENAME="files/corert-3.2-ppc4.so" TARGET="/vtx-rt/bin/corert.so" VERSION="3.2"/>
		<MERGEINI TARGET="/vtx-rt.ini"><![CDATA[
[RUNTIME]
Threads=8
[STARTUP]
Modules=corert;
]]></MERGEINI>
	</IMPLEMENTATION>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.2"/></OS>
		<CODEBASE FILENAME="files/corert-3.2-arm7.so" TARGET="/vtx-rt/bin/corert.so" VERSION="3.2"/>
		<MERGEINI TARGET="/vtx-rt.ini"><![CDATA[
[RUNTIME]
Threads=8
[STARTUP]
Modules=corert;
]]></MERGEINI>
	</IMPLEMENTATION>
</SOFTPKG>
<!-- Still compatible with callers written against 4.0 and later (loose dependencies
     on 4.x accept it, one on 3.x does not). -->
<SOFTPKG NAME="{9B3E7C12-58A4-4F6B-8D2E-41C7A0F3B902}" VERSION="5.0" OLDESTCOMPATIBLEVERSION="4.0" TYPE="HIDDEN">
	<TITLE>Math Library</TITLE>
	<ABSTRACT>Filters, FFT and fixed-point arithmetic.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/mathlib-5.0-ppc4.so" TARGET="/vtx-rt/bin/mathlib.so" VERSION="5.0"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.0"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
	</IMPLEMENTATION>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/mathlib-5.0-arm7.so" TARGET="/vtx-rt/bin/mathlib.so" VERSION="5.0"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.0"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
	</IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
