<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<!-- The operating system update. A SYSTEM package named like the target's OS:
     installing it raises the OS version the planner assumes for the target. -->
<SOFTPKG NAME="Nimbus" VERSION="12.1" TYPE="SYSTEM">
	<TITLE>Nimbus RTOS 12.1</TITLE>
	<ABSTRACT>Kernel and board support update of the Nimbus real-time OS to 12.1.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/nimbus-12.1-ppc4.krn" TARGET="/vtx-rt/system/nimbus.krn" VERSION="12.1" TYPE="SYSTEM"/>
	</IMPLEMENTATION>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/nimbus-12.1-arm7.krn" TARGET="/vtx-rt/system/nimbus.krn" VERSION="12.1" TYPE="SYSTEM"/>
	</IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
