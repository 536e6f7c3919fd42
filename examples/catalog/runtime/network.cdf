<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<!-- The network stack builds for both processors at once; its settings come from
     net.ini beside this file. 2.1 declares itself compatible with 2.0, so a strict
     dependency on 2.0 accepts it too. -->
<SOFTPKG NAME="{2D8A5E71-C4B9-4A0F-B6E3-7F15D92C4803}" VERSION="2.0" TYPE="HIDDEN">
	<TITLE>Network Stack</TITLE>
	<ABSTRACT>TCP/IP, DHCP and the time protocol client.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/vnet-2.0.so" TARGET="/vtx-rt/bin/vnet.so" VERSION="2.0"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.1"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
		<MERGEINI FILENAME="net.ini" TARGET="/vtx-rt.ini"/>
	</IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="{2D8A5E71-C4B9-4A0F-B6E3-7F15D92C4803}" VERSION="2.1" COMPATIBILITY="2.0" TYPE="HIDDEN">
	<TITLE>Network Stack</TITLE>
	<ABSTRACT>TCP/IP, DHCP and the time protocol client.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.2"/></OS>
		<CODEBASE FILENAME="files/vnet-2.1.so" TARGET="/vtx-rt/bin/vnet.so" VERSION="2.1"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.2"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
		<MERGEINI FILENAME="net.ini" TARGET="/vtx-rt.ini"/>
	</IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
